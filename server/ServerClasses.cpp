/*
 * Supplies the table that ties each class identifier to the names it is registered under and to
 * the function that creates its objects.
 */
#include "server/ServerClasses.h"

#include "TeloFLVFile3.h"
#include "codec/CTeloExternalCodec.h"
#include "component/CFLVFile3.h"

namespace telo::server {

const std::array<ServerClass, 2>& ServerClasses() {
  // Built on the first call and shared by later ones, so callers may keep the reference.
  static const std::array<ServerClass, 2> classes{{
      {CLSID_CTeloExternalCodec, OLESTR("TeloFLVFile3.TeloExternalCodec.1"), OLESTR("TeloFLVFile3.TeloExternalCodec"),
       OLESTR("CTeloExternalCodec Object"), &codec::CTeloExternalCodec::CreateInstance},
      {CLSID_CFLVFile3, OLESTR("TeloFLVFile3.TeloFLVFile3.1"), OLESTR("TeloFLVFile3.TeloFLVFile"),
       OLESTR("CFLVFile3 Object"), &component::CFLVFile3::CreateInstance},
  }};
  return classes;
}

}  // namespace telo::server
