// Error objects as a client sees them through GetErrorInfo.
#include "server/ErrorReporting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ErrorObject.h"
#include "TeloFLVFile3.h"
#include "platform/Resources.h"
#include "platform/Text.h"
#include "server/Module.h"

namespace telo::server {
namespace {

// HKCR\CLSID\{clsid}\ProgID for the test's duration; removes only the keys it created.
class ScopedProgId {
 public:
  ScopedProgId(REFCLSID clsid, const OLECHAR* progId) {
    OLECHAR clsidText[39] = {};
    StringFromGUID2(clsid, clsidText, 39);
    m_clsidKey = OleString(OLESTR("CLSID\\")) + clsidText;
    m_createdClsid = Create(m_clsidKey);
    m_createdProgId = Create(ProgIdKey());
    UniqueRegKey key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, ProgIdKey().c_str(), 0, KEY_SET_VALUE, key.put()) != ERROR_SUCCESS) return;
    const auto bytes = static_cast<DWORD>((std::char_traits<OLECHAR>::length(progId) + 1) * sizeof(OLECHAR));
    m_written =
        RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(progId), bytes) == ERROR_SUCCESS;
  }
  ~ScopedProgId() {
    if (m_createdProgId) RegDeleteKeyW(HKEY_CLASSES_ROOT, ProgIdKey().c_str());
    if (m_createdClsid) RegDeleteKeyW(HKEY_CLASSES_ROOT, m_clsidKey.c_str());
  }
  ScopedProgId(const ScopedProgId&) = delete;
  ScopedProgId& operator=(const ScopedProgId&) = delete;
  bool Written() const { return m_written; }

 private:
  OleString ProgIdKey() const { return m_clsidKey + OLESTR("\\ProgID"); }
  static bool Create(const OleString& path) {
    UniqueRegKey key;
    DWORD disposition = 0;
    const LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                        key.put(), &disposition);
    return status == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
  }

  OleString m_clsidKey;
  bool m_createdClsid = false;
  bool m_createdProgId = false;
  bool m_written = false;
};

using test::ErrorObject;
using test::TakeErrorObject;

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
    ASSERT_TRUE(m_file.Written());
    ASSERT_TRUE(m_codec.Written());
    TakeErrorObject();  // nothing left over from an earlier test
  }
  void TearDown() override { TakeErrorObject(); }

  ScopedProgId m_file{CLSID_CFLVFile3, OLESTR("TeloFLVFile3.TeloFLVFile3.1")};
  ScopedProgId m_codec{CLSID_CTeloExternalCodec, OLESTR("TeloFLVFile3.TeloExternalCodec.1")};
};

TEST_F(ErrorReportingTest, EveryErrorNumberGivesItsRowAndAnErrorObjectNamingTheFileClass) {
  struct Row {
    int32_t number;
    uint32_t hr;
    const char* message;
  };
  const Row rows[] = {
      {1, 0x80040301, "Busy error."},
      {2, 0x80040302, "Memory error."},
      {3, 0x80040303, "File access error."},
      {4, 0x80040304, "File format error."},
      {5, 0x80040305, "Video format unsupported."},
      {6, 0x80040306, "Audio format unsupported."},
      {7, 0x80040307, "Invalid operation."},
      {8, 0x80040308, "Invalid argument."},
      {9, 0x80040309, "Control not installed."},
      {10, 0x8004030A, "Index out of range."},
      {11, 0x80040401, "QuickTime container not correct."},
      {12, 0x80040402, "QuickTime video description not correct."},
      {13, 0x80040403, "QuickTime audio description not correct."},
      {14, 0x80040404, "QuickTime audio codec not installed."},
      {15, 0x80040405, "QuickTime video codec is not installed."},
      {16, 0x80040501, "AVI container not correct."},
      {17, 0x80040502, "ACM audio codec is not installed."},
      {18, 0x80040503, "ACM video codec is not installed."},
      {19, 0x80040601, "DVD content protected data."},
      {20, 0x80040701, "Output Driver error."},
      {21, 0x80040702, "Input Driver error."},
      {22, 0x80040703, "Mixer Driver error."},
      {23, 0x80040704, "Aspi Driver error."},
      {24, 0x80040705, "The stream is closed or unavailable."},
      {50, 0x8004030C, "File Format Not Indetical"},
      {60, 0x8004030E, "File Open is cancelled"},
      {25, 0x80040300, "Unexpected error."},
      {49, 0x80040300, "Unexpected error."},
      {51, 0x80040300, "Unexpected error."},
      {59, 0x80040300, "Unexpected error."},
      {61, 0x80040300, "Unexpected error."},
      {-1, 0x80040300, "Unexpected error."},
      {INT32_MIN, 0x80040300, "Unexpected error."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.number);
    EXPECT_EQ(static_cast<uint32_t>(ReportError(row.number)), row.hr);
    const ErrorObject error = TakeErrorObject();
    ASSERT_TRUE(error.present);
    EXPECT_EQ(error.description, row.message);
    EXPECT_TRUE(error.guid == IID_IFLVFile3);
    EXPECT_EQ(error.source, "TeloFLVFile3.TeloFLVFile3.1");
    EXPECT_EQ(error.helpFile, "");
    EXPECT_EQ(error.helpContext, 0u);
  }
}

TEST_F(ErrorReportingTest, ErrorNumberZeroSucceedsAndLeavesTheThreadsErrorObject) {
  InstallMarker(OLESTR("earlier failure"));
  EXPECT_EQ(ReportError(0), S_OK);
  const ErrorObject error = TakeErrorObject();
  ASSERT_TRUE(error.present);
  EXPECT_EQ(error.description, "earlier failure");
}

TEST_F(ErrorReportingTest, CodecErrorsAddTheirNumberToTheBaseAndHaveNoStringOfTheirOwn) {
  for (const int32_t number : {2, 4, 5, 7, 8}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(static_cast<uint32_t>(ReportCodecError(number)), 0x80040000u + static_cast<uint32_t>(number));
    const ErrorObject error = TakeErrorObject();
    ASSERT_TRUE(error.present);
    EXPECT_EQ(error.description, "Unknown Error");
    EXPECT_TRUE(error.guid == GUID_NULL);
    EXPECT_EQ(error.source, "TeloFLVFile3.TeloExternalCodec.1");
  }
}

TEST_F(ErrorReportingTest, ATextDescriptionWithoutAnHResultReportsAnException) {
  EXPECT_EQ(SetComErrorInfo(CLSID_CFLVFile3, OLESTR("described"), IID_IFLVFile3, 0), DISP_E_EXCEPTION);
  EXPECT_EQ(TakeErrorObject().description, "described");
  // A string number past the table's range names no string.
  EXPECT_EQ(static_cast<uint32_t>(SetComErrorInfo(CLSID_CFLVFile3, 0x10000u, IID_IFLVFile3, 0)), 0x80050000u);
  EXPECT_EQ(TakeErrorObject().description, "Unknown Error");
}

// The built module's own string table, loaded as the module's instance for the test.
class ScopedModuleInstance {
 public:
  explicit ScopedModuleInstance(const char* path) : m_module(LoadLibraryA(path)) { ModuleAttach(m_module); }
  ~ScopedModuleInstance() {
    ModuleDetach();
    ModuleAttach(nullptr);  // back to no instance, as a program linking the objects starts
    ModuleDetach();
    if (m_module) FreeLibrary(m_module);
  }
  ScopedModuleInstance(const ScopedModuleInstance&) = delete;
  ScopedModuleInstance& operator=(const ScopedModuleInstance&) = delete;
  bool Loaded() const { return m_module != nullptr; }

 private:
  HMODULE m_module;
};

TEST_F(ErrorReportingTest, AStringNumberIsLookedUpInTheModulesStringTable) {
  ScopedModuleInstance module(TELO_SERVER_MODULE);
  ASSERT_TRUE(module.Loaded());
  EXPECT_EQ(static_cast<uint32_t>(SetComErrorInfo(CLSID_CTeloExternalCodec, 100u, GUID_NULL, 0)), 0x80040064u);
  EXPECT_EQ(TakeErrorObject().description, "TeloFLVFile3");
  EXPECT_EQ(static_cast<uint32_t>(SetComErrorInfo(CLSID_CTeloExternalCodec, 100u, GUID_NULL, E_FAIL)),
            static_cast<uint32_t>(E_FAIL));
  EXPECT_EQ(TakeErrorObject().description, "TeloFLVFile3");
  EXPECT_EQ(static_cast<uint32_t>(ReportCodecError(7)), 0x80040007u);
  EXPECT_EQ(TakeErrorObject().description, "Unknown Error");
}

TEST(ErrorReportingUnregisteredTest, AnUnregisteredClassLeavesTheSourceUnset) {
  // A class identifier no test registers.
  const CLSID unregistered = {0x0d5c6a41, 0x33f2, 0x4c7e, {0x9b, 0x5e, 0x61, 0x2a, 0x70, 0x13, 0xd4, 0x88}};
  EXPECT_EQ(static_cast<uint32_t>(SetComErrorInfo(unregistered, OLESTR("lost"), IID_IFLVFile3, 0x80040307)),
            0x80040307u);
  const ErrorObject error = TakeErrorObject();
  ASSERT_TRUE(error.present);
  EXPECT_EQ(error.source, "");
  EXPECT_EQ(error.description, "lost");
  EXPECT_TRUE(error.guid == IID_IFLVFile3);
}

}  // namespace
}  // namespace telo::server
