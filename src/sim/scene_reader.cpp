#include "sim/scene_reader.h"

#include <algorithm>

namespace sim {

std::string SceneReader::at(std::string_view key) const {
    std::string out = where_;
    if (!out.empty()) out += ".";
    out += key;
    return out;
}

const Json* SceneReader::find(std::string_view key) const {
    if (!source_.is_object()) return nullptr;
    auto it = source_.find(key);
    return it == source_.end() ? nullptr : &*it;
}

std::unexpected<common::Error> SceneReader::error(std::string_view key,
                                                  std::string_view what) const {
    return common::fail(common::Error((key.empty() ? where_ : at(key)) + ": " + std::string(what)));
}

std::unexpected<common::Error> SceneReader::error(std::string_view key,
                                                  const common::Error& why) const {
    return common::fail(why.context(key.empty() ? where_ : at(key)));
}

common::Status SceneReader::object(std::initializer_list<std::string_view> allowed) const {
    if (!source_.is_object())
        return common::fail(
            common::Error((where_.empty() ? "scene" : where_) + ": expected an object"));
    for (const auto& [key, value] : source_.items()) {
        (void)value;
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            return error(key, "unknown key");
    }
    return {};
}

common::Result<std::optional<std::string>> SceneReader::string(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    if (!v->is_string()) return error(key, "expected a string");
    return v->get<std::string>();
}

common::Result<std::optional<bool>> SceneReader::boolean(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) return error(key, "expected true or false");
    return v->get<bool>();
}

common::Result<std::optional<double>> SceneReader::number(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    if (!v->is_number()) return error(key, "expected a number");
    return v->get<double>();
}

common::Result<std::optional<std::int64_t>> SceneReader::integer(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    if (!v->is_number_integer()) return error(key, "expected an integer");
    return v->get<std::int64_t>();
}

common::Result<std::optional<Rect>> SceneReader::rect(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    bool ok = v->is_array() && v->size() == 4 &&
              std::all_of(v->begin(), v->end(), [](const Json& x) { return x.is_number(); });
    if (!ok) return error(key, "expected [x, y, width, height] numbers");
    Rect r{(*v)[0].get<double>(), (*v)[1].get<double>(), (*v)[2].get<double>(),
           (*v)[3].get<double>()};
    if (r.width < 0 || r.height < 0) return error(key, "width and height must not be negative");
    return r;
}

common::Result<std::vector<std::string>> SceneReader::strings(std::string_view key) const {
    std::vector<std::string> out;
    const Json* v = find(key);
    if (!v) return out;
    if (!v->is_array()) return error(key, "expected an array of strings");
    for (std::size_t i = 0; i < v->size(); ++i) {
        if (!(*v)[i].is_string())
            return error(std::string(key) + "[" + std::to_string(i) + "]", "expected a string");
        out.push_back((*v)[i].get<std::string>());
    }
    return out;
}

common::Result<const Json*> SceneReader::array(std::string_view key) const {
    static const Json empty = Json::array();
    const Json* v = find(key);
    if (!v) return &empty;
    if (!v->is_array()) return error(key, "expected an array");
    return v;
}

}  // namespace sim
