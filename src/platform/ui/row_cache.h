#pragma once
// A bounded cache of rows read by range for the grids that show large lists: blocks of kBlockRows
// rows, at most kCachedBlocks of them, the least recently used one dropped first.
#include <algorithm>
#include <functional>
#include <vector>

namespace ui {

template <class Row>
class RowCache {
 public:
  static constexpr int kBlockRows = 64;
  static constexpr int kCachedBlocks = 64;
  // Reads up to `count` rows from index `first`; may throw.
  using Reader = std::function<std::vector<Row>(int first, int count)>;

  // The row at `index`, its block read through `read` when not cached; nullptr when the block
  // holds no such row. What `read` throws goes to the caller and caches nothing.
  const Row* row(int index, const Reader& read) {
    const int first = index - index % kBlockRows;
    auto it = std::find_if(blocks_.begin(), blocks_.end(), [first](const Block& b) { return b.first == first; });
    if (it == blocks_.end()) {
      Block block{first, read(first, kBlockRows), 0};
      if (int(blocks_.size()) >= kCachedBlocks) {
        blocks_.erase(std::min_element(blocks_.begin(), blocks_.end(),
                                       [](const Block& a, const Block& b) { return a.used < b.used; }));
      }
      blocks_.push_back(std::move(block));
      it = blocks_.end() - 1;
    }
    it->used = ++clock_;
    const size_t offset = size_t(index - first);
    return offset < it->rows.size() ? &it->rows[offset] : nullptr;
  }
  void clear() { blocks_.clear(); }
  int cachedRows() const {
    int n = 0;
    for (const Block& b : blocks_) n += int(b.rows.size());
    return n;
  }

 private:
  struct Block {
    int first = 0;
    std::vector<Row> rows;
    unsigned long long used = 0;
  };
  std::vector<Block> blocks_;
  unsigned long long clock_ = 0;
};

}  // namespace ui
