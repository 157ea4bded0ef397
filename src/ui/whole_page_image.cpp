#include "ui/whole_page_image.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

namespace kadrill {

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;

struct Mapping {
  void* start = nullptr;
  std::size_t length = 0;
};

void unmap(void* info) {
  auto* mapping = static_cast<Mapping*>(info);
  munmap(mapping->start, mapping->length);
  delete mapping;
}

}  // namespace

QImage wholePageImage(QSize size, double devicePixelRatio) {
  QImage image;
  const auto bytesPerLine = static_cast<qsizetype>(size.width()) * 4;
  const auto bytes = static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(std::max(0, size.height()));
  if (bytes >= hugePage / 2) {
    // Room to start the pixels on a huge page's boundary, so that the kernel can back them whole.
    const std::size_t length = (bytes + hugePage - 1) / hugePage * hugePage + hugePage;
    void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start != MAP_FAILED) {
      const auto address = reinterpret_cast<std::uintptr_t>(start);
      auto* pixels = reinterpret_cast<uchar*>((address + hugePage - 1) / hugePage * hugePage);
      madvise(pixels, length - (reinterpret_cast<std::uintptr_t>(pixels) - address), MADV_HUGEPAGE);
      // Fresh anonymous memory reads as zeros: every pixel is transparent already.
      image =
          QImage(pixels, size.width(), size.height(), bytesPerLine, QImage::Format_ARGB32_Premultiplied, unmap, new Mapping{start, length});
    }
  }
  if (image.isNull()) {
    image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
  }
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}

}  // namespace kadrill
