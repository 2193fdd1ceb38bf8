// Error objects as a client sees them through GetErrorInfo.
#include "server/ErrorReporting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TeloFLVFile3.h"
#include "platform/Resources.h"
#include "platform/Text.h"
#include "server/ErrorTable.h"
#include "server/Module.h"
#include "support/ErrorObject.h"
#include "support/Expected.h"
#include "support/ScopedProgId.h"

namespace telo::server {
namespace {

using test::ErrorObject;
using test::ScopedProgId;
using test::TakeErrorObject;

// Exercises ReportError, ReportCodecError and SetComErrorInfo, checking both the HRESULT each
// returns and the error object it leaves on the calling thread. That one slot per thread is the
// state the tests share: a call under test fills it, and TakeErrorObject reads it back and empties
// it. The fixture registers a ProgID for both classes so that the source field has a known value,
// while the last test goes without it. InstallMarker plants a recognisable object, so a call that
// must leave the slot alone can be told from one that replaces it.
void InstallMarker(const OLECHAR* description) {
  ComPtr<ICreateErrorInfo> create;
  ASSERT_EQ(CreateErrorInfo(create.put()), S_OK);
  create->SetDescription(const_cast<LPOLESTR>(description));
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(create.QueryTo(info), S_OK);
  ASSERT_EQ(SetErrorInfo(0, info.get()), S_OK);
}

class ErrorReportingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so a missing registration is not
    // mistaken for a wrong source string.
    ASSERT_TRUE(m_file.Written());
    ASSERT_TRUE(m_codec.Written());
    TakeErrorObject();  // nothing left over from an earlier test
  }
  // Runs even when a test stopped at an ASSERT, so its error object does not reach the next test.
  void TearDown() override { TakeErrorObject(); }

  ScopedProgId m_file{CLSID_CFLVFile3, OLESTR("TeloFLVFile3.TeloFLVFile3.1")};
  ScopedProgId m_codec{CLSID_CTeloExternalCodec, OLESTR("TeloFLVFile3.TeloExternalCodec.1")};
};

TEST_F(ErrorReportingTest, EveryErrorNumberGivesItsRowAndAnErrorObjectNamingTheFileClass) {
  // A copy, so that numbers outside the table can be appended with the fallback's HRESULT and
  // message and go through the same checks.
  std::vector<ErrorRow> rows(kErrorTable.begin(), kErrorTable.end());
  // Numbers beside the table's rows, and the extremes, are no row of it.
  for (const int32_t number : {25, 49, 51, 59, 61, -1, INT32_MIN})
    rows.push_back({number, kUnexpectedError.hr, kUnexpectedError.message});
  for (const ErrorRow& row : rows) {
    SCOPED_TRACE(row.number);
    // HRESULT is signed, so it is cast to compare with the row's unsigned value.
    EXPECT_EQ(static_cast<uint32_t>(ReportError(row.number)), row.hr);
    const ErrorObject error = TakeErrorObject();
    ASSERT_TRUE(error.present);
    EXPECT_EQ(error.description, WideToAnsi(row.message, std::char_traits<OLECHAR>::length(row.message)));
    EXPECT_TRUE(error.guid == IID_IFLVFile3);
    EXPECT_EQ(error.source, "TeloFLVFile3.TeloFLVFile3.1");
    EXPECT_EQ(error.helpFile, "");
    EXPECT_EQ(error.helpContext, 0u);
  }
}

TEST_F(ErrorReportingTest, ErrorNumberZeroSucceedsAndLeavesTheThreadsErrorObject) {
  InstallMarker(OLESTR("earlier failure"));
  EXPECT_EQ(ReportError(0), S_OK);
  // The marker must still be there: success neither clears nor replaces the slot.
  const ErrorObject error = TakeErrorObject();
  ASSERT_TRUE(error.present);
  EXPECT_EQ(error.description, "earlier failure");
}

TEST_F(ErrorReportingTest, CodecErrorsAddTheirNumberToTheBaseAndHaveNoStringOfTheirOwn) {
  for (const int32_t number : {2, 4, 5, 7, 8}) {
    SCOPED_TRACE(number);
    // For example, 7 gives 0x80040007.
    EXPECT_EQ(static_cast<uint32_t>(ReportCodecError(number)), 0x80040000u + static_cast<uint32_t>(number));
    const ErrorObject error = TakeErrorObject();
    ASSERT_TRUE(error.present);
    EXPECT_EQ(error.description, "Unknown Error");
    EXPECT_TRUE(error.guid == GUID_NULL);
    EXPECT_EQ(error.source, "TeloFLVFile3.TeloExternalCodec.1");
  }
}

TEST_F(ErrorReportingTest, ATextDescriptionWithoutAnHResultReportsAnException) {
  // With text given and 0 as the HRESULT, the call must still return a failure.
  EXPECT_EQ(SetComErrorInfo(CLSID_CFLVFile3, OLESTR("described"), IID_IFLVFile3, 0), DISP_E_EXCEPTION);
  EXPECT_EQ(TakeErrorObject().description, "described");
  // A string number past the table's range names no string.
  EXPECT_EQ(static_cast<uint32_t>(SetComErrorInfo(CLSID_CFLVFile3, 0x10000u, IID_IFLVFile3, 0)), 0x80050000u);
  // The result above is 0x80040000 + 0x10000: the sum is not cut to 16 bits.
  EXPECT_EQ(TakeErrorObject().description, "Unknown Error");
}

// The built module's own string table, loaded as the module's instance for the test.
class ScopedModuleInstance {
 public:
  // Attaches even when loading failed, so the destructor's detach has its counterpart; the test
  // must ask Loaded() before relying on strings.
  explicit ScopedModuleInstance(const char* path) : m_module(LoadLibraryA(path)) { ModuleAttach(m_module); }
  ~ScopedModuleInstance() {
    ModuleDetach();
    ModuleAttach(nullptr);  // back to no instance, as a program linking the objects starts
    ModuleDetach();
    // Freed last, once the module state no longer holds this handle.
    if (m_module) FreeLibrary(m_module);
  }
  // A copy would detach and free the same module twice.
  ScopedModuleInstance(const ScopedModuleInstance&) = delete;
  ScopedModuleInstance& operator=(const ScopedModuleInstance&) = delete;
  bool Loaded() const { return m_module != nullptr; }

 private:
  HMODULE m_module;
};

TEST_F(ErrorReportingTest, AStringNumberIsLookedUpInTheModulesStringTable) {
  ScopedModuleInstance module(TELO_SERVER_MODULE);
  ASSERT_TRUE(module.Loaded());
  // 100 is 0x64, hence 0x80040064 when no HRESULT is passed.
  EXPECT_EQ(static_cast<uint32_t>(SetComErrorInfo(CLSID_CTeloExternalCodec, 100u, GUID_NULL, 0)), 0x80040064u);
  EXPECT_EQ(TakeErrorObject().description, "TeloFLVFile3");
  // A given HRESULT wins over the one derived from the number; the text still comes from string
  // 100.
  EXPECT_EQ(static_cast<uint32_t>(SetComErrorInfo(CLSID_CTeloExternalCodec, 100u, GUID_NULL, E_FAIL)),
            static_cast<uint32_t>(E_FAIL));
  EXPECT_EQ(TakeErrorObject().description, "TeloFLVFile3");
  // Even with the string table loaded, 7 falls back to the general text.
  EXPECT_EQ(static_cast<uint32_t>(ReportCodecError(7)), 0x80040007u);
  EXPECT_EQ(TakeErrorObject().description, "Unknown Error");
}

TEST(ErrorReportingUnregisteredTest, AnUnregisteredClassLeavesTheSourceUnset) {
  // A class identifier no test registers.
  const CLSID unregistered = {0x0d5c6a41, 0x33f2, 0x4c7e, {0x9b, 0x5e, 0x61, 0x2a, 0x70, 0x13, 0xd4, 0x88}};
  // The missing ProgID costs only the source: the HRESULT, text and interface identifier still
  // arrive.
  EXPECT_EQ(SetComErrorInfo(unregistered, OLESTR("lost"), IID_IFLVFile3, test::kInvalidOperation),
            test::kInvalidOperation);
  const ErrorObject error = TakeErrorObject();
  ASSERT_TRUE(error.present);
  EXPECT_EQ(error.source, "");
  EXPECT_EQ(error.description, "lost");
  EXPECT_TRUE(error.guid == IID_IFLVFile3);
}

}  // namespace
}  // namespace telo::server
