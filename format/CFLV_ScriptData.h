// A script-data tag body: one named AMF0 value presented as a flat, ordered item list.
#pragma once

#include <vector>

#include "format/CFlashObject.h"
#include "platform/Text.h"

struct ScriptDataPair {
  telo::OleString Name;
  telo::UniqueVariant Value;
};

class CFLV_ScriptData : public CFlashObject {
 public:
  telo::UniqueBstr GetName() const override;
  std::unique_ptr<CFlashObject> Clone() const override;
  int32_t GetSize(CFlashOutputStream* stream) const override;
  bool Write(CFlashOutputStream& stream) override;
  bool Read(CFlashInputStream& stream) override;

  void SetName(telo::OleString name);
  // index -1 appends, 0..count-1 inserts before that item; returns the new count or -1.
  int AddItem(telo::OleString name, const VARIANT& value, int index);
  int GetItemCount() const;
  // index -1 is the last item; returns 1 with item set, or 0. The list keeps the pair.
  int GetItem(const ScriptDataPair*& item, int index) const;

  telo::OleString Name;
  std::vector<ScriptDataPair> Items;
};
