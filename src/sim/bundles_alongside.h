// Writing a scene's bundles (bundle_writer.h) on threads of their own while the scene's apps
// are launched, into a root made for the desktop just now: new, empty and this process's
// alone. Making a scene's folders and files costs the file system more than launching its
// apps costs the model, so the two go side by side.
//
// Plans are shared out among a few writers; plans that write one file, or a file where
// another needs a folder, go to a single writer in their order, since which comes first
// decides what the root holds. Once `finish` has returned the root holds what `write_plans`
// would have left, and the answer is the one `write_plans` gives: every plan written; or,
// when one fails, the files are written once more one after another, so that the same error
// comes with the same files before it. Dropped unfinished (the scene was refused before its
// files were due), it takes what it wrote away again: a refused scene leaves its root empty.
// A root that is not empty when it starts is left to `finish`, which writes it in order.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "common/error.h"
#include "sim/bundle_writer.h"

namespace sim {

class BundlesAlongside {
  public:
    BundlesAlongside(std::string root, std::vector<BundlePlan> plans);
    ~BundlesAlongside();
    BundlesAlongside(const BundlesAlongside&) = delete;
    BundlesAlongside& operator=(const BundlesAlongside&) = delete;

    common::Status finish();

  private:
    // Writer `k` of `count` writes every count-th plan from the k-th on.
    common::Status write_share(std::size_t k, std::size_t count) const;
    void wait();
    void empty_root() const;

    const std::string root_;
    const std::vector<BundlePlan> plans_;
    bool alongside_ = false;  // the root was empty and every writer started
    bool finished_ = false;
    std::vector<common::Status> results_;  // one per writer, each written by its writer alone
    std::vector<std::thread> writers_;
};

}  // namespace sim
