#include "platform/sim/plist.h"

#include "platform/portable/cf_object.h"
#include "sim/plist_reader.h"

namespace platform::sim {

using namespace platform::portable;

namespace {

struct CfBuilder {
    using Value = Cf;

    Value boolean(bool value) { return computer::ffi::make_cf_bool(value); }
    Value string(std::string text) { return make_object<CfString>(std::move(text)); }
    Value integer(std::int64_t value) { return make_object<CfInteger>(value); }
    Value real(double value) { return make_object<CfReal>(value); }
    Value array(std::vector<Cf> items) { return make_object<CfArray>(std::move(items)); }
    Value dictionary(CfEntries entries) { return make_object<CfDictionary>(std::move(entries)); }
};

}  // namespace

Cf parse_plist(std::string_view xml) {
    CfBuilder builder;
    return ::sim::read_plist(xml, builder).value_or(Cf{});
}

}  // namespace platform::sim
