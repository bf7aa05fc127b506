#pragma once

#include <cstddef>
#include <functional>

namespace support {

/// Does and finishes `count` items as one thread doing each and then finishing it in turn would, but does several
/// items at once on threads of its own. `finish` runs here, in the order of the items. What an item logs while it is
/// done is written just before it is finished. The first failure in that order is thrown, and nothing after it is
/// finished. An item that `alone` picks is done here, in its turn.
///
/// `work` must be safe to run at once for distinct items.
void in_order(std::size_t count, const std::function<bool(std::size_t)>& alone,
              const std::function<void(std::size_t)>& work, const std::function<void(std::size_t)>& finish);

} // namespace support
