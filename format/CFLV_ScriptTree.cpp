/*
 * Carries a complete AMF0 tree as a tag body, leaving sizing, writing and parsing to the tree
 * itself. Both constructors allocate Tree.Value, which Clone depends on when it assigns through
 * the pointer. Read parses into a local tree and replaces the held one only on success.
 */
#include "format/CFLV_ScriptTree.h"

#include <cstdint>
#include <limits>
#include <utility>

CFLV_ScriptTree::CFLV_ScriptTree() { Tree.Value = std::make_unique<ScriptDataValue>(); }

CFLV_ScriptTree::CFLV_ScriptTree(telo::OleString name, ScriptDataValue value) {
  Tree.Name.SetText(std::move(name), 0);
  Tree.Value = std::make_unique<ScriptDataValue>(std::move(value));
}

telo::UniqueBstr CFLV_ScriptTree::GetName() const { return telo::UniqueBstr::Copy(OLESTR("Script Data")); }

std::unique_ptr<CFlashObject> CFLV_ScriptTree::Clone() const {
  auto copy = std::make_unique<CFLV_ScriptTree>();
  copy->DeclaredSize = DeclaredSize;
  // Value is a unique_ptr, so the name and the pointed-to value are copied separately.
  copy->Tree.Name = Tree.Name;
  *copy->Tree.Value = *Tree.Value;
  return copy;
}

int32_t CFLV_ScriptTree::GetSize(CFlashOutputStream*) const {
  const int64_t size = Tree.GetSize();
  return size > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                    : static_cast<int32_t>(size);
}

bool CFLV_ScriptTree::Write(CFlashOutputStream& stream) { return Tree.Write(stream); }

bool CFLV_ScriptTree::Read(CFlashInputStream& stream) {
  ScriptDataObject tree;
  if (!tree.ReadBody(stream, DeclaredSize)) return false;
  Tree = std::move(tree);
  return true;
}
