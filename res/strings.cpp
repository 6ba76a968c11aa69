#include "platform/framework/messages.h"
#include "platform/framework/resources.h"

const char* FindString(int id) {
    switch (id) {
        case IDS_EYES_TITLE: return "Peepkin for Win95!";
        default: return nullptr;
    }
}
