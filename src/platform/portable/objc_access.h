// The insides of run-time classes and objects, for the panels' button targets, and what a
// click on a button sends. The same on every platform that has no object runtime of its own;
// private to src/platform.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "computer/ffi/appkit.h"

namespace computer::ffi {

struct ObjcClassData {
    std::string name;
    std::vector<ObjcMethod> methods;
};

struct ObjcObjectData {
    const ObjcClassData* cls = nullptr;
};

struct ObjcAccess {
    static const ObjcClassData* data(const ObjcClass& c) { return c.data_; }
    static ObjcClass make_class(const ObjcClassData* d) { return ObjcClass(d); }
    static const std::shared_ptr<ObjcObjectData>& data(const ObjcObject& o) { return o.data_; }
    static ObjcObject make_object(std::shared_ptr<ObjcObjectData> d) {
        ObjcObject o;
        o.data_ = std::move(d);
        return o;
    }
};

// What a click on a panel's button sends: `selector` to `target`, which the button does not
// keep alive.
struct ButtonTarget {
    std::weak_ptr<ObjcObjectData> target;
    std::string selector;
};

// Sends a click on the main queue, without a sender; nothing when the target has gone by then.
void send_click(const ButtonTarget& button);

}  // namespace computer::ffi
