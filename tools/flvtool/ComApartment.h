// The tool's single-threaded apartment, entered for the life of one command.
#pragma once

namespace telo::flvtool {

class ComApartment {
 public:
  ComApartment();  // throws ToolError (setup error)
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
};

}  // namespace telo::flvtool
