// Example pictures of the formats Orvalon reads, made from code.

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TQoDemoPicture {
  std::string Module;  // as QoPlatformModules() names it
  std::string Name;    // file name, with the extension the format is known by
  std::vector<uint8_t> Data;
  // The shape the picture is drawn from, on a grid of ShapeWidth x ShapeHeight points laid
  // over the decoded picture: the colour each point was given, as a number of the
  // builder's own (0 is the background). Points of one number show one colour on the
  // screen, points of different numbers different colours.
  int ShapeWidth = 0;
  int ShapeHeight = 0;
  std::function<int(int x, int y)> Shape;
};

// At least one picture for every platform module of the full build.
std::vector<TQoDemoPicture> QoDemoPictures();
