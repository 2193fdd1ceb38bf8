// The host's choices of how files are written, set through ITeloFLVFileOptions. Unlike the
// stream setup, closing a file does not reset them: they hold for the object's life until
// the host changes them, and each file takes them when it is created.
#pragma once

namespace telo::component {

struct WritingOptions {
  // CloseFile rewrites the file with a keyframes index in its record (KeyframeRewrite).
  bool keyframeIndex = false;
};

}  // namespace telo::component
