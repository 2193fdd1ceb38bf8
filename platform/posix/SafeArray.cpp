// SAFEARRAYs of plain values. Each array is one block: its element type, then the
// descriptor with its bounds; the elements live in a second, zeroed block.
#include <cstdlib>
#include <cstring>
#include <new>

#include "OleAuto.h"

namespace {

// Keeps the element type in front of the descriptor, so callers see a plain SAFEARRAY while
// BlockOf can step back to the type.
struct ArrayBlock {
  VARTYPE vt;
  SAFEARRAY array;  // followed by cDims - 1 further bounds
};

// Zero means the type is refused, which is how SafeArrayCreate turns away strings, interfaces and
// tags with flags.
ULONG ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR: return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 8;
    default: return 0;
  }
}

// Valid only for arrays made by SafeArrayCreate; any other descriptor has no such block around it.
ArrayBlock* BlockOf(SAFEARRAY* array) {
  return reinterpret_cast<ArrayBlock*>(reinterpret_cast<char*>(array) - offsetof(ArrayBlock, array));
}

// With two dimensions, dim 1 reads entry 1 and dim 2 reads entry 0. A dimension with no elements
// has an upper bound one below its lower bound, so 0 gives -1.
HRESULT Bound(SAFEARRAY* array, UINT dim, LONG* bound, bool upper) {
  if (!array || !bound) return E_INVALIDARG;
  if (dim < 1 || dim > array->cDims) return DISP_E_BADINDEX;
  // Bounds are stored last dimension first, as OLE stores them.
  const SAFEARRAYBOUND& b = array->rgsabound[array->cDims - dim];
  *bound = upper ? b.lLbound + static_cast<LONG>(b.cElements) - 1 : b.lLbound;
  return S_OK;
}

}  // namespace

extern "C" {

SAFEARRAY* WINAPI SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds) {
  const ULONG size = ElementSize(vt);
  if (size == 0 || dims == 0 || dims > 0xFFFF || !bounds) return nullptr;
  unsigned long long count = 1;
  for (UINT i = 0; i < dims; ++i) {
    count *= bounds[i].cElements;
    // Checking on each turn keeps the 64-bit product from wrapping, since count is still below
    // 2^31 when the next 32-bit factor arrives.
    if (count * size > 0x7FFFFFFFull) return nullptr;
  }
  // ArrayBlock already holds one bound, so three dimensions add room for two more.
  const size_t header = sizeof(ArrayBlock) + (dims - 1) * sizeof(SAFEARRAYBOUND);
  auto* block = static_cast<ArrayBlock*>(std::calloc(1, header));
  if (!block) return nullptr;
  // An empty array still gets one element of storage, so null here means only that memory ran out.
  void* data = std::calloc(count ? count : 1, size);
  if (!data) {
    std::free(block);
    return nullptr;
  }
  block->vt = vt;
  SAFEARRAY& a = block->array;
  a.cDims = static_cast<USHORT>(dims);
  a.fFeatures = FADF_HAVEVARTYPE;
  a.cbElements = size;
  a.pvData = data;
  // Callers pass the first dimension first; storing in reverse matches what Bound expects.
  for (UINT i = 0; i < dims; ++i) a.rgsabound[dims - 1 - i] = bounds[i];
  return &a;
}

SAFEARRAY* WINAPI SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
  SAFEARRAYBOUND bound{elements, lowerBound};
  return SafeArrayCreate(vt, 1, &bound);
}

// Null succeeds, so VariantClear can pass an array variant that holds no array. Elements are plain
// values and need no release of their own.
HRESULT WINAPI SafeArrayDestroy(SAFEARRAY* array) {
  if (!array) return S_OK;
  if (array->cLocks) return DISP_E_ARRAYISLOCKED;
  std::free(array->pvData);
  std::free(BlockOf(array));
  return S_OK;
}

HRESULT WINAPI SafeArrayLock(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  ++array->cLocks;
  return S_OK;
}

HRESULT WINAPI SafeArrayUnlock(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  // Without this check the unsigned count would wrap and the array could no longer be destroyed.
  if (array->cLocks == 0) return E_UNEXPECTED;
  --array->cLocks;
  return S_OK;
}

HRESULT WINAPI SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (!array || !data) return E_INVALIDARG;
  *data = array->pvData;
  // The lock keeps SafeArrayDestroy from freeing the data while the caller holds the pointer.
  return SafeArrayLock(array);
}

HRESULT WINAPI SafeArrayUnaccessData(SAFEARRAY* array) { return SafeArrayUnlock(array); }

HRESULT WINAPI SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound) { return Bound(array, dim, bound, false); }
HRESULT WINAPI SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound) { return Bound(array, dim, bound, true); }

UINT WINAPI SafeArrayGetDim(SAFEARRAY* array) { return array ? array->cDims : 0; }
UINT WINAPI SafeArrayGetElemsize(SAFEARRAY* array) { return array ? array->cbElements : 0; }

HRESULT WINAPI SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) {
  if (!array || !vt) return E_INVALIDARG;
  *vt = BlockOf(array)->vt;
  return S_OK;
}

}  // extern "C"
