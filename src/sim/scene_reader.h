// Typed reading of one JSON object of a scene, with messages that name the faulty place.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"
#include "common/json.h"
#include "sim/model.h"

namespace sim {

class SceneReader {
  public:
    SceneReader(const Json& source, std::string where)
        : source_(source), where_(std::move(where)) {}

    // "{where}.{key}"
    std::string at(std::string_view key) const;
    const Json* find(std::string_view key) const;

    // The source is an object whose keys are all among `allowed`.
    common::Status object(std::initializer_list<std::string_view> allowed) const;

    common::Result<std::optional<std::string>> string(std::string_view key) const;
    common::Result<std::optional<bool>> boolean(std::string_view key) const;
    common::Result<std::optional<double>> number(std::string_view key) const;
    common::Result<std::optional<std::int64_t>> integer(std::string_view key) const;
    common::Result<std::optional<Rect>> rect(std::string_view key) const;
    common::Result<std::vector<std::string>> strings(std::string_view key) const;
    // An array member (empty when missing).
    common::Result<const Json*> array(std::string_view key) const;

    std::unexpected<common::Error> error(std::string_view key, std::string_view what) const;
    // `why` as the cause of a fault at `key`.
    std::unexpected<common::Error> error(std::string_view key, const common::Error& why) const;

  private:
    const Json& source_;
    std::string where_;
};

}  // namespace sim
