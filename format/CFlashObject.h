// The FLV file objects: each knows its own byte layout and reads and writes itself.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Resources.h"

class CFlashInputStream;
class CFlashOutputStream;

class CFlashObject {
 public:
  CFlashObject() = default;
  CFlashObject(const CFlashObject&) = default;
  CFlashObject& operator=(const CFlashObject&) = default;
  virtual ~CFlashObject() = default;

  // The class's type name ("Header", "Template Data", ...); raises E_OUTOFMEMORY.
  virtual telo::UniqueBstr GetName() const = 0;
  virtual std::unique_ptr<CFlashObject> Clone() const = 0;
  // Bytes that Write would produce; the stream is not consulted.
  virtual int32_t GetSize(CFlashOutputStream* stream) const = 0;
  virtual bool Write(CFlashOutputStream& stream) = 0;
  virtual bool Read(CFlashInputStream& stream) = 0;

  // Data bytes the enclosing tag header declares; set by the tag before Read.
  int32_t DeclaredSize = 0;
};
