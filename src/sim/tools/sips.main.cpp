// sips -s format jpeg -s formatOptions 70 -Z 1280 IN --out OUT: the simulated Mac's image
// processing tool, for JPEG pictures. Decodes IN, shrinks it as asked (the decoder's DCT
// scaling, then an exact resample), encodes it at the asked quality and writes OUT whole or
// not at all. Prints the input and output paths like the real tool; errors go to standard
// error with exit status 1.
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/jpeg_resize.h"
#include "sim/tools/file_io.h"
#include "sim/tools/sips_arguments.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "Error: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto request = sim::tools::parse_sips_arguments({argv + 1, argv + argc});
    if (!request) {
        return fail(request.error().render() +
                    "\nusage: sips -s format jpeg [-s formatOptions QUALITY] [-Z MAX | -z H W] IN "
                    "--out OUT");
    }
    const auto input = sim::tools::read_whole_file(request->input);
    if (!input) return fail(request->input + ": " + input.error().render());
    const auto size = imaging::jpeg_header_size(*input);
    if (!size) return fail(request->input + ": not a picture sips can read");
    imaging::PixelSize target = *size;
    if (request->width && request->height) target = {*request->width, *request->height};
    if (request->max_side) target = imaging::fit_within(target, *request->max_side);
    const auto output = imaging::resize_jpeg(*input, target, request->quality);
    if (!output) return fail(request->input + ": " + output.error().render());
    if (auto written = sim::tools::write_file_atomically(request->output, *output); !written) {
        return fail(request->output + ": " + written.error().render());
    }
    std::printf("%s\n  %s\n", request->input.c_str(), request->output.c_str());
    return 0;
}
