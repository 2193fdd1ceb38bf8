// The numbers many tests expect, written once: the HRESULTs of CFLVFile3's error table, read
// from the table the component reports through, and the size of a written file that was
// closed with nothing in it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win.h"
#include "server/ErrorTable.h"

namespace telo::test {

// What the component returns for a failure of error-table row `number`.
constexpr HRESULT TableHResult(int32_t number) noexcept {
  return static_cast<HRESULT>(server::ErrorRowOf(number).hr);
}

inline constexpr HRESULT kBusyError = TableHResult(1);
inline constexpr HRESULT kMemoryError = TableHResult(2);
inline constexpr HRESULT kFileAccessError = TableHResult(3);
inline constexpr HRESULT kFileFormatError = TableHResult(4);
inline constexpr HRESULT kVideoFormatUnsupported = TableHResult(5);
inline constexpr HRESULT kAudioFormatUnsupported = TableHResult(6);
inline constexpr HRESULT kInvalidOperation = TableHResult(7);
inline constexpr HRESULT kInvalidArgument = TableHResult(8);
inline constexpr HRESULT kIndexOutOfRange = TableHResult(10);
inline constexpr HRESULT kVideoCodecMissing = TableHResult(15);
inline constexpr HRESULT kOpenCancelled = TableHResult(60);
// Every number outside the table.
inline constexpr HRESULT kUnexpectedError = static_cast<HRESULT>(server::kUnexpectedError.hr);

// True for an HRESULT the component's error table can give, the unexpected error included.
constexpr bool IsTableHResult(HRESULT hr) noexcept {
  return hr == kUnexpectedError || server::ErrorRowWithHResult(hr) != nullptr;
}

// A written file closed with no frame and no sound: the FLV header and its previous-tag
// size (13 bytes), the onMetaData tag with the placeholders the close fills in (219), and
// its previous-tag size (4).
inline constexpr size_t kEmptyWrittenFileBytes = 236;

}  // namespace telo::test
