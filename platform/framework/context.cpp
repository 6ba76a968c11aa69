/*
 * Keeps the pointer to the current process context, which AfxSetContext replaces without taking
 * ownership.
 */
#include "platform/framework/context.h"

namespace {

CProcessContext* s_pCurrent = nullptr;

}  // namespace

CProcessContext::~CProcessContext() {
    // Another context may be current by now and must stay so.
    if (s_pCurrent == this) s_pCurrent = nullptr;
}

CProcessContext* AfxGetContext() { return s_pCurrent; }
void AfxSetContext(CProcessContext* context) { s_pCurrent = context; }
