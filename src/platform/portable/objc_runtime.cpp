// Run-time classes: a process-wide registry of named classes with their instance methods,
// and the clicks that send their methods.
#include <map>
#include <mutex>

#include "computer/ffi/appkit.h"
#include "platform/portable/objc_access.h"

namespace computer::ffi {

namespace {

struct ClassRegistry {
    std::mutex mutex;
    // Classes live for the rest of the process, as the runtime's do.
    std::map<std::string, std::unique_ptr<ObjcClassData>, std::less<>> classes;
};

ClassRegistry& registry() {
    static ClassRegistry* instance = new ClassRegistry;
    return *instance;
}

}  // namespace

const std::string& ObjcClass::name() const {
    return data_->name;
}

common::Result<ObjcClass> register_class(std::string_view name, std::vector<ObjcMethod> methods) {
    ClassRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.classes.contains(name))
        return common::fail("a class named " + std::string(name) + " already exists");
    auto data = std::make_unique<ObjcClassData>();
    data->name = std::string(name);
    data->methods = std::move(methods);
    const ObjcClassData* raw = data.get();
    r.classes.emplace(std::string(name), std::move(data));
    return ObjcAccess::make_class(raw);
}

ObjcObject new_instance(const ObjcClass& cls) {
    auto data = std::make_shared<ObjcObjectData>();
    data->cls = ObjcAccess::data(cls);
    return ObjcAccess::make_object(std::move(data));
}

bool ObjcObject::send(std::string_view selector, const ObjcObject& sender) const {
    if (!data_ || !data_->cls) return false;
    for (const ObjcMethod& method : data_->cls->methods) {
        if (method.selector == selector) {
            if (method.body) method.body(*this, sender);
            return true;
        }
    }
    return false;
}

void send_click(const ButtonTarget& button) {
    main_queue_async([button] {
        if (std::shared_ptr<ObjcObjectData> target = button.target.lock())
            ObjcAccess::make_object(target).send(button.selector, ObjcObject());
    });
}

}  // namespace computer::ffi
