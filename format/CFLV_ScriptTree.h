// A script-data tag body that keeps its whole AMF0 tree, nested objects and strict arrays
// included: the records a writer assembles itself. Reading a file keeps CFLV_ScriptData's
// flat item list instead, which drops nested entries.
#pragma once

#include "format/CFlashObject.h"
#include "format/ScriptDataObject.h"

class CFLV_ScriptTree final : public CFlashObject {
 public:
  CFLV_ScriptTree();
  // The body named `name` holding `value`.
  CFLV_ScriptTree(telo::OleString name, ScriptDataValue value);

  telo::UniqueBstr GetName() const override;
  std::unique_ptr<CFlashObject> Clone() const override;
  // INT32_MAX for a tree no tag can hold, which the tag then refuses.
  int32_t GetSize(CFlashOutputStream* stream) const override;
  bool Write(CFlashOutputStream& stream) override;
  bool Read(CFlashInputStream& stream) override;

  ScriptDataObject Tree;  // Value is never null
};
