// Memory made ready before it is filled: every page of the range is there afterwards, and what
// the memory held is kept, wherever the range begins and ends; a window's pixels are made in place,
// never copied.
#include <sys/mman.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <cstring>
#include <vector>

#include "platform/pages.h"
#include "platform/ui/first_paint.h"
#include "support/test_support.h"

namespace {

const size_t kPage = size_t(::sysconf(_SC_PAGESIZE));

// Fresh memory of `pages` pages, none of them made yet.
struct Fresh {
  explicit Fresh(size_t pages) : size(pages * kPage) {
    at = static_cast<unsigned char*>(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  }
  ~Fresh() { ::munmap(at, size); }
  // Which of its pages are there.
  std::vector<bool> made() const {
    std::vector<unsigned char> in(size / kPage);
    ::mincore(at, size, in.data());
    std::vector<bool> out;
    for (unsigned char c : in) out.push_back(c & 1);
    return out;
  }
  size_t size;
  unsigned char* at;
};

bool systemMakesPages() {
  Fresh probe(1);
  return ::madvise(probe.at, probe.size, 23 /* MADV_POPULATE_WRITE */) == 0;
}

TEST(PagesTest, EveryPageOfTheRangeIsMadeAndWhatTheMemoryHeldIsKept) {
  if (!systemMakesPages()) GTEST_SKIP() << "this system makes pages only as they are touched";
  struct Case {
    const char* what;
    size_t from, length;  // bytes into 16 fresh pages
  };
  const Case cases[] = {
      {"whole pages", 0, 16 * kPage},
      {"from within a page to within another", kPage / 2 + 3, 5 * kPage},
      {"one byte", 7 * kPage + 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh memory(16);
    // What is written already: a byte in page 2 and every byte of page 9.
    memory.at[2 * kPage + 17] = 0x5a;
    std::memset(memory.at + 9 * kPage, 0xc3, kPage);
    platform::makePages(memory.at + c.from, c.length);
    const std::vector<bool> made = memory.made();
    for (size_t page = c.from / kPage; page <= (c.from + c.length - 1) / kPage; ++page)
      EXPECT_TRUE(made[page]) << "page " << page;
    EXPECT_EQ(memory.at[2 * kPage + 17], 0x5a);
    for (size_t i = 0; i < kPage; ++i) ASSERT_EQ(memory.at[9 * kPage + i], 0xc3) << i;
    for (size_t i = 0; i < memory.size; ++i) {
      if (i == 2 * kPage + 17 || (i >= 9 * kPage && i < 10 * kPage)) continue;
      ASSERT_EQ(memory.at[i], 0) << i;
    }
  }
}

TEST(PagesTest, APaintersPixelsAreMadeInPlaceAndKeepWhatTheyShow) {
  QImage pixels(640, 480, QImage::Format_RGB32);
  pixels.fill(QColor(12, 34, 56));
  const QImage before = pixels.copy();
  const uchar* at = pixels.constBits();
  {
    QPainter painter(&pixels);
    ui::makePixelPages(painter);
    ui::makePixelPages(painter);  // the second time asks nothing
  }
  EXPECT_EQ(pixels.constBits(), at);
  EXPECT_EQ(pixels, before);
  // Not an image: nothing to make.
  QPicture picture;
  QPainter onPicture(&picture);
  ui::makePixelPages(onPicture);
}

}  // namespace
