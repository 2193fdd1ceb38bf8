/*
 * Converts between the AMF0 tree of a script tag and a flat list of named scalars. Read parses a
 * ScriptDataObject bounded by DeclaredSize, keeps its name and top-level members, and discards the
 * tree. Write and GetSize each rebuild a temporary tree from Name and Items, so those two fields
 * are the whole state that reaches the output.
 */
#include "format/CFLV_ScriptData.h"

#include <utility>

#include "format/CFlashInputStream.h"
#include "format/CFlashOutputStream.h"
#include "format/ScriptDataObject.h"

namespace {

// Items hold scalars only: entries of nested arrays and objects are dropped.
telo::UniqueVariant ItemValue(const ScriptDataValue& value) {
  // A member of another type still yields a pair with its name and a default variant, so item
  // indexes follow the member order of the file.
  switch (value.Type) {
    case AMF_NUMBER: return telo::UniqueVariant::Double(value.Number);
    case AMF_BOOLEAN: return telo::UniqueVariant::Bool(value.Boolean != 0);
    default: return telo::UniqueVariant();
  }
}

// Some producers write onMetaData as an object rather than an ECMA array; both flatten
// alike, as does a top-level strict array. Other values have no members.
std::vector<ScriptDataPair> Flatten(const ScriptDataValue& value) {
  std::vector<ScriptDataPair> items;
  items.reserve(value.Members.size());
  for (const ScriptDataVariable& member : value.Members) items.push_back({member.Name.Text, ItemValue(member.Value)});
  return items;
}

ScriptDataVariable EntryFor(const ScriptDataPair& item) {
  ScriptDataVariable entry;
  const VARIANT& v = item.Value.get();
  switch (v.vt) {
    case VT_I4:
      entry.Value.Type = AMF_NUMBER;
      entry.Value.Number = static_cast<double>(v.lVal);
      break;
    case VT_R8:
      entry.Value.Type = AMF_NUMBER;
      entry.Value.Number = v.dblVal;
      break;
    case VT_BOOL:
      entry.Value.Type = AMF_BOOLEAN;
      entry.Value.Boolean = v.boolVal == VARIANT_TRUE ? 1 : 0;
      break;
    default: return entry;  // no name, Undefined value
  }
  entry.Name.SetText(item.Name, 0);
  return entry;
}

// The transient tree that Write and GetSize work from; an empty list stays Undefined.
ScriptDataObject BuildTree(const CFLV_ScriptData& data) {
  ScriptDataObject tree;
  tree.Name.SetText(data.Name, 0);
  tree.Value = std::make_unique<ScriptDataValue>();
  for (const ScriptDataPair& item : data.Items) tree.Value->AddMember(EntryFor(item));
  return tree;
}

}  // namespace

telo::UniqueBstr CFLV_ScriptData::GetName() const { return telo::UniqueBstr::Copy(OLESTR("Script Data")); }

std::unique_ptr<CFlashObject> CFLV_ScriptData::Clone() const { return std::make_unique<CFLV_ScriptData>(*this); }

int32_t CFLV_ScriptData::GetSize(CFlashOutputStream*) const {
  return static_cast<int32_t>(BuildTree(*this).GetSize());
}

bool CFLV_ScriptData::Write(CFlashOutputStream& stream) { return BuildTree(*this).Write(stream); }

bool CFLV_ScriptData::Read(CFlashInputStream& stream) {
  // Cleared before parsing, so a failed read leaves an empty list while Name keeps its previous
  // value.
  Items.clear();
  ScriptDataObject tree;
  if (!tree.ReadBody(stream, DeclaredSize)) return false;
  try {
    // Flattened into a local first: if this throws, neither Name nor Items has been assigned yet.
    std::vector<ScriptDataPair> items = Flatten(*tree.Value);
    Name = std::move(tree.Name.Text);
    Items = std::move(items);
  } catch (const telo::HResultError& e) {
    // Only exhausted memory turns into a false result; other errors go on to the caller.
    if (e.Code() != E_OUTOFMEMORY) throw;
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void CFLV_ScriptData::SetName(telo::OleString name) { Name = std::move(name); }

int CFLV_ScriptData::AddItem(telo::OleString name, const VARIANT& value, int index) {
  const int count = GetItemCount();
  // With 3 items, -1 appends, 0 to 2 insert and 3 is refused; an empty list accepts only -1.
  if (index < -1 || index >= count) return -1;
  ScriptDataPair pair{std::move(name), telo::UniqueVariant::CopyOf(value)};
  Items.insert(index == -1 ? Items.end() : Items.begin() + index, std::move(pair));
  return GetItemCount();
}

int CFLV_ScriptData::GetItemCount() const { return static_cast<int>(Items.size()); }

int CFLV_ScriptData::GetItem(const ScriptDataPair*& item, int index) const {
  item = nullptr;
  if (Items.empty()) return 0;
  // Other negative indexes wrap to huge values, -2 to 4294967294, so the single bound check below
  // rejects them too.
  const size_t at = index == -1 ? Items.size() - 1 : static_cast<unsigned>(index);
  if (at >= Items.size()) return 0;
  // Points into the vector's storage, so a later AddItem or Read can leave it dangling.
  item = &Items[at];
  return 1;
}
