#include "engine/tree/dir.h"

#include "support/interrupt.h"
#include "support/log.h"

namespace mirkelvm {

void Dir::create(const RootedTree& root, const Processors& processors) const {
    constexpr support::Logger logger("mirkelvm::dir");
    std::string host_path = root.host_path(path);
    logger.debug("creating directory {}", support::quote(host_path));
    support::throw_if_interrupted(); // each directory is a step at which a signal stops the build, as each buffer is

    const Target target{root.make_directory(path), std::move(host_path)};
    os::linux::set_owner(target, uid, gid);
    os::linux::set_mode(target, permissions);
    for (FileProcessor* processor : processors) {
        processor->process_dir(*this, target);
    }
}

} // namespace mirkelvm
