#include "rpc.h"

namespace devserver {

void registerProductRpcs(RpcRegistry&) {}

} // namespace devserver
