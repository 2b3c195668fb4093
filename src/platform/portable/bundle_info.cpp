// A bundle's information, read from the bundle object the platform made of it.
#include "computer/ffi/bundle.h"
#include "platform/portable/cf_object.h"

namespace computer::ffi {

using namespace platform::portable;

Cf bundle_identifier(CfRef bundle) {
    auto* b = cf_as<CfBundle>(bundle, CfKind::bundle);
    if (!b) return {};
    CfRef id = cf_dictionary_value(b->info.get(), "CFBundleIdentifier");
    return cf_is_string(id) ? Cf::retain(id) : Cf{};
}

Cf bundle_info_value(CfRef bundle, std::string_view key) {
    auto* b = cf_as<CfBundle>(bundle, CfKind::bundle);
    if (!b) return {};
    return Cf::retain(cf_dictionary_value(b->info.get(), key));
}

}  // namespace computer::ffi
