// The JPEG size reader on any bytes, in a buffer exactly their size, so that the address
// checker catches a read past the end. Where libjpeg-turbo reads a frame's size from the
// same bytes too, both must find the same size.
#include <turbojpeg.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "computer/mac/screenshot_jpeg_size.h"
#include "support/check.h"

using fuzz_support::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto found = computer::mac::jpeg_size({data, size});
    static tjhandle decoder = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    // Of a stream cut short before its scan, libjpeg-turbo may say yes with a size of 0 by 0:
    // it read tables, no frame.
    const bool read = tjDecompressHeader3(decoder, data, static_cast<unsigned long>(size), &width,
                                          &height, &subsampling, &colourspace) == 0 &&
                      width > 0 && height > 0;
    if (found && read) {
        check(found->width == static_cast<std::uint32_t>(width) &&
                  found->height == static_cast<std::uint32_t>(height),
              "the size libjpeg-turbo reads",
              std::to_string(found->width) + "x" + std::to_string(found->height) + " against " +
                  std::to_string(width) + "x" + std::to_string(height));
    }
    return 0;
}
