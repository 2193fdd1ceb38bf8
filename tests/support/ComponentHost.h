// A host for CFLVFile3 in a test process: the built server module and a media library
// module registered as their installers would, the object made with CoCreateInstance, and
// at the end of each test a check that every object the test made is gone.
#pragma once

#include <gtest/gtest.h>

#include "TeloFLVFile3.h"
#include "platform/Resources.h"
#include "platform/Text.h"

namespace telo::test {

class ComponentHost : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new CFLVFile3, as a host makes one.
  static ComPtr<IFLVFile3> CreateFile3();

  ComPtr<IFLVFile3> file;
};

// Objects of the registered media library alive in the process.
LONG MediaLiveObjects();

// The file's Status, videoTracksCount and the like, read in one call each.
LONG StatusOf(IFLVFile3* file);

}  // namespace telo::test
