#pragma once
// Store exchange messages: requests about the open store encoded as 32-bit
// little-endian words (kind 1 asks for a dump of every item of every entity
// type, kind 2 carries one number, kind 3 exchanges sets of item keys), and
// the answers built for them.

#include <cstdint>
#include <map>
#include <vector>

namespace kernel {
class qStore;
}

using Store_key_map = std::map<std::int64_t, std::uint32_t>;  // item key (layer << 32 | number) -> value

[[nodiscard]] std::vector<std::uint8_t> send_ping_message();
[[nodiscard]] std::vector<std::uint8_t> send_value_message(std::int32_t value);
// Kind 3: the keys of the first map, then every key of either map with a
// value (keys with their values), then an empty list.
[[nodiscard]] std::vector<std::uint8_t> send_key_sets_message(const kernel::qStore& store, const Store_key_map& first,
                                                              const Store_key_map& second);

// The answer to a request; empty for kind 2 and for a request that cannot be read.
[[nodiscard]] std::vector<std::uint8_t> dispatch_store_message(const kernel::qStore& store, const std::uint8_t* data,
                                                               std::size_t size);
// The dump: 1, the type count, then per type its name, item count, block size,
// member count and each item's simple member values.
[[nodiscard]] std::vector<std::uint8_t> store_dump(const kernel::qStore& store);

// Reads the kind of an answer (and the number of a kind 2); -1 when unreadable.
int read_store_answer(const std::uint8_t* data, std::size_t size, std::int32_t* value = nullptr);
