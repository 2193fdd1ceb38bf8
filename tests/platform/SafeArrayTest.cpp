/*
 * Checks that automation arrays report the bounds, element type and zeroed contents they were
 * created with, and when they can be destroyed. Access to the data locks an array, and the lock
 * has to be dropped before destruction can succeed.
 */
#include "PlatformTestSupport.h"

namespace telo::test {
namespace {

TEST(SafeArray, ByteVectorHasItsBoundsZeroedDataAndType) {
  UniqueSafeArray array(SafeArrayCreateVector(VT_UI1, 0, 5));
  ASSERT_TRUE(array.get());
  EXPECT_EQ(SafeArrayGetDim(array.get()), 1u);
  EXPECT_EQ(SafeArrayGetElemsize(array.get()), 1u);
  LONG lower = -1, upper = -1;
  // Dimensions are numbered from 1, so asking this vector for dimension 2 is a bad index.
  EXPECT_EQ(SafeArrayGetLBound(array.get(), 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array.get(), 1, &upper), S_OK);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 4);
  EXPECT_EQ(SafeArrayGetUBound(array.get(), 2, &upper), DISP_E_BADINDEX);
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(array.get(), &vt), S_OK);
  EXPECT_EQ(vt, VT_UI1);

  BYTE* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array.get(), reinterpret_cast<void**>(&data)), S_OK);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(data[i], 0) << i;
  // An accessed array is locked and cannot go.
  EXPECT_EQ(SafeArrayDestroy(array.get()), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(array.get()), S_OK);
  // The one lock is already dropped, so a second unaccess has nothing to undo.
  EXPECT_EQ(SafeArrayUnaccessData(array.get()), E_UNEXPECTED);
}

TEST(SafeArray, EmptyVectorAndTwoDimensionsReportTheirBounds) {
  UniqueSafeArray empty(SafeArrayCreateVector(VT_UI1, 0, 0));
  ASSERT_TRUE(empty.get());
  LONG upper = 0;
  EXPECT_EQ(SafeArrayGetUBound(empty.get(), 1, &upper), S_OK);
  // The upper bound is the lower bound plus the count less one: 0 + 0 - 1 = -1.
  EXPECT_EQ(upper, -1);

  // Each pair is a count and then a lower bound: {2, 1} runs from 1 to 2, and {3, 10} from 10 to
  // 12.
  SAFEARRAYBOUND bounds[2] = {{2, 1}, {3, 10}};  // first dimension first
  UniqueSafeArray grid(SafeArrayCreate(VT_I4, 2, bounds));
  ASSERT_TRUE(grid.get());
  LONG lower = 0;
  EXPECT_EQ(SafeArrayGetLBound(grid.get(), 1, &lower), S_OK);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(SafeArrayGetUBound(grid.get(), 2, &upper), S_OK);
  EXPECT_EQ(upper, 12);
}

TEST(SafeArray, VariantClearDestroysTheArrayItHolds) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_UI1;
  // The variant owns the array from here on, so VariantClear is what frees it.
  v.parray = SafeArrayCreateVector(VT_UI1, 0, 16);
  ASSERT_TRUE(v.parray);
  EXPECT_EQ(VariantClear(&v), S_OK);  // leak-checked under ASan
  EXPECT_EQ(v.vt, VT_EMPTY);
}

}  // namespace
}  // namespace telo::test
