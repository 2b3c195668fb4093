// A scene's plans of application files, written through the bundle writer. Apart from the
// writer itself so that a build which replaces the writer (fuzzing) keeps these as they are.
#include "sim/bundle_writer.h"

namespace sim {

common::Status write_plan(RootWriter& root, const BundlePlan& plan) {
    common::Status written = plan.dir.empty()
                                 ? write_executable_under(root, plan.executable)
                                 : write_bundle_under(root, plan.dir, plan.info, plan.executable);
    if (!written)
        return common::fail(written.error().context(plan.where + ": writing the app's files"));
    return {};
}

common::Status write_plans(const std::string& root, const std::vector<BundlePlan>& plans) {
    RootWriter writer(root);
    for (const BundlePlan& plan : plans) TRY(write_plan(writer, plan));
    return {};
}

}  // namespace sim
