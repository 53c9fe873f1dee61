// The root object every kit object is made on.
#pragma once

#include "platform/Types.h"

class CKitRoot
{
public:
    CKitRoot() = default;
    virtual ~CKitRoot() = default;
    CKitRoot(const CKitRoot&) = delete;
    CKitRoot& operator=(const CKitRoot&) = delete;

    // Whether the kit can be used on this machine; drawing works everywhere.
    virtual bool IsUsable() const { return true; }
};
