/*
 * Turns the agent's JSON value into a number or a string and writes it to an element's AXValue.
 * The current value is read first, because its type decides whether `value_to_set` tries to parse
 * a string as a number. An unusable value and an attribute that can't be set are both reported
 * before anything is written.
 */
#include "computer/mac/tool_set_value.h"

#include <charconv>
#include <cstdlib>
#include <optional>

#include "common/json.h"
#include "common/utf8.h"
#include "computer/ffi/accessibility.h"
#include "computer/mac/tool_args.h"
#include "computer/mac/tool_run.h"

namespace computer::mac {

namespace {

// A floating-point number written as the whole text: an optional sign, decimal digits with
// an optional fraction and exponent, or "inf", "infinity" and "nan" in any case.
std::optional<double> parse_double(std::string_view text) {
    std::string_view digits = text;
    // `from_chars` accepts no leading plus, so it is removed here; the second check keeps "+-5"
    // from being read as -5.
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        if (digits.starts_with('+') || digits.starts_with('-')) return std::nullopt;
    }
    // `from_chars` also reads "nan(...)", which is no number an agent writes.
    if (digits.empty() || digits.find('(') != std::string_view::npos) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number must use up the text: "12px" stops at the "p" and is therefore no number.
    if (end != digits.data() + digits.size()) return std::nullopt;
    // `from_chars` leaves `value` untouched in this case, so `strtod` supplies the result, e.g.
    // infinity for "1e999"; the string copy gives it the terminating null it needs.
    if (ec == std::errc::result_out_of_range) {
        // Too large becomes an infinity, too small a zero or the nearest tiny double.
        return std::strtod(std::string(digits).c_str(), nullptr);
    }
    if (ec != std::errc()) return std::nullopt;
    return value;
}

ffi::Cf platform_value(const NewValue& value) {
    if (const double* number = std::get_if<double>(&value)) return ffi::make_cf_double(*number);
    return ffi::make_cf_string(std::get<std::string>(value));
}

}  // namespace

common::Result<NewValue> value_to_set(const common::Json& value, bool current_is_number) {
    if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // For a numeric control " 42 " becomes 42.0, while "abc" falls through and is set as text,
        // untrimmed. For any other control "42" stays a string.
        if (current_is_number) {
            if (std::optional<double> number = parse_double(common::trim(text))) return *number;
        }
        return text;
    }
    return common::fail("`value` must be a string, number or boolean");
}

common::Result<std::string> computer_set_value(const ToolRun& run) {
    const std::optional<std::uint64_t> n = tool_count(run.args, "element");
    if (!n) return common::fail("`element` is required");
    const common::Json* value = tool_member(run.args, "value");
    if (value == nullptr) return common::fail("`value` is required");
    const Elem elem = TRY(state_element(run.call.store, run.call.context, *n));
    const ffi::CfRef element = elem.element.get();

    ffi::AxResult<ffi::Cf> current = ffi::ax_copy_attribute(element, "AXValue");
    // A current value that can't be read counts as not numeric rather than as a failure, so
    // strings are then sent as they are.
    const bool current_is_number = current && ffi::cf_is_number(std::move(*current));
    const NewValue converted = TRY(value_to_set(*value, current_is_number));
    if (!is_settable(element, "AXValue")) {
        return common::fail("element " + std::to_string(*n) +
                            "'s value can't be set; click it and use computer_type instead");
    }
    // The temporary from `platform_value` lives until the call returns, which keeps the reference
    // passed by `get()` valid throughout it.
    if (ffi::AxCode code =
            ffi::ax_set_attribute(element, "AXValue", platform_value(converted).get());
        code != ffi::kAxSuccess) {
        return common::fail(ffi::ax_error_message(code));
    }
    return std::string("set the value");
}

}  // namespace computer::mac
