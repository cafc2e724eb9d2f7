#include "ui/BmpReader.h"

bool bmp_reader::decode(const std::uint8_t*, std::size_t, BmpImage& image)
{
    image = BmpImage{};
    return false;
}
