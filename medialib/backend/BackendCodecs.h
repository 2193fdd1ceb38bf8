// Whether the backend a module was linked with really decodes and encodes. Each backend
// answers in a file of its own; MediaLibrary (IMediaLibrary::HasCodecs) hands it on.
#pragma once

namespace telo::medialib {

bool BackendHasCodecs() noexcept;

}  // namespace telo::medialib
