#include "computer/mac/secure_field.h"

#include "computer/ffi/accessibility.h"
#include "computer/request_context.h"

namespace computer::mac {

namespace {

std::optional<ffi::Cf> typing_field(const StateStore& store, const TargetContext& context,
                                    const common::Json& args) {
    if (std::optional<std::uint64_t> n = arg_count(args, "element")) {
        if (common::Result<Elem> elem = state_element(store, context, *n)) return elem->element;
    }
    ffi::Cf app = ffi::ax_application_element(context.app.pid);
    (void)ffi::ax_set_messaging_timeout(app.get(), ffi::kAxTimeoutSeconds);
    ffi::AxResult<ffi::Cf> focused = ffi::ax_copy_attribute(app.get(), "AXFocusedUIElement");
    if (!focused) return std::nullopt;
    return std::move(*focused);
}

}  // namespace

FieldSecrecy typing_field_secrecy(const StateStore& store, const TargetContext& context,
                                  const common::Json& args) {
    std::optional<ffi::Cf> field = typing_field(store, context, args);
    if (!field) return FieldSecrecy::unknown;
    ffi::AxResult<ffi::Cf> subrole = ffi::ax_copy_attribute(field->get(), "AXSubrole");
    if (!subrole) {
        // An element without a subrole is an ordinary one; any other failure leaves the
        // question open.
        const bool none = subrole.error() == ffi::kAxErrorNoValue ||
                          subrole.error() == ffi::kAxErrorAttributeUnsupported;
        return none ? FieldSecrecy::plain : FieldSecrecy::unknown;
    }
    std::optional<std::string> text = ffi::cf_string(subrole->get());
    if (!text) return FieldSecrecy::unknown;
    return *text == "AXSecureTextField" ? FieldSecrecy::secure : FieldSecrecy::plain;
}

}  // namespace computer::mac
