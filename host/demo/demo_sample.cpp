#include "demo/demo_sample.h"

#include <algorithm>
#include <cmath>

namespace cli {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Colour {
  uint8_t blue, green, red;
};

double Distance(double x, double y, double cx, double cy) {
  return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
}

// The shape covering (x, y), if any; coordinates in units of the picture side.
bool ShapeAt(double u, double v, Colour* colour) {
  if (u > 0.08 && u < 0.30 && v > 0.08 && v < 0.30) {  // square
    *colour = {40, 40, 220};
    return true;
  }
  if (Distance(u, v, 0.78, 0.20) < 0.12) {  // disc
    *colour = {60, 200, 60};
    return true;
  }
  const double ring = Distance(u, v, 0.20, 0.80);
  if (ring > 0.07 && ring < 0.12) {  // ring
    *colour = {220, 90, 30};
    return true;
  }
  if (u > 0.66 && u < 0.94 && v > 0.66 && v < 0.94 && u + v > 1.62) {  // triangle
    *colour = {30, 210, 230};
    return true;
  }
  return false;
}

// Rounded to the nearest level, halves up: value + 1/2 is exact below 2^52.
uint8_t Level(double value) { return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0) + 0.5); }

// The shapes on a soft grey background, with `overlay(x, y)` added to every sample.
template <typename Overlay>
Picture ShapesUnder(int size, Overlay overlay) {
  Picture picture(size, size);
  const double centre = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Colour colour;
      if (!ShapeAt(static_cast<double>(x) / size, static_cast<double>(y) / size, &colour)) {
        const auto grey = Level(150.0 - 60.0 * Distance(x, y, centre, centre) / size);
        colour = {grey, grey, grey};
      }
      const double added = overlay(x, y);
      picture.Set(x, y, Level(colour.blue + added), Level(colour.green + added), Level(colour.red + added));
    }
  }
  return picture;
}

}  // namespace

Picture MakeStripedSample(int size) {
  return ShapesUnder(size, [](int, int y) { return 35.0 * std::cos(2.0 * kPi * y / kStripePeriod); });
}

Picture MakePeriodicNoiseSample(int size) {
  return ShapesUnder(size, [](int x, int y) {
    return 30.0 * std::cos(2.0 * kPi * (kNoiseFrequencyX * x + kNoiseFrequencyY * y));
  });
}

Picture MakeDemoSample(int size) {
  Picture picture(size, size);
  const double centre = (size - 1) / 2.0;
  // cos(pi r^2 / L) has the local frequency r / L cycles per pixel: L = twice the corner
  // distance puts half the sampling rate at the corners.
  const double length = 2.0 * std::sqrt(2.0) * centre;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Colour colour;
      if (!ShapeAt(static_cast<double>(x) / size, static_cast<double>(y) / size, &colour)) {
        const double r = Distance(x, y, centre, centre);
        const uint8_t grey = Level(128.0 + 100.0 * std::cos(kPi * r * r / length));
        colour = {grey, grey, grey};
      }
      picture.Set(x, y, colour.blue, colour.green, colour.red);
    }
  }
  return picture;
}

}  // namespace cli
