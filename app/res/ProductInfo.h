// SPDX-License-Identifier: MIT
// The product's identity in one place. Plain macros so that both the resource compiler and C++
// can use them; C++ gets UTF-16 text by concatenation, e.g. u"" VX_COMPANY_NAME.
#ifndef VX_APP_RES_PRODUCTINFO_H
#define VX_APP_RES_PRODUCTINFO_H

#define VX_PRODUCT_NAME "Vexelo"
#define VX_COMPANY_NAME "Vexelo Project"
#define VX_LEGAL_COPYRIGHT "Copyright (C) 2026 " VX_COMPANY_NAME
#define VX_PROGRAM_ID "org.vexelo.Vexelo"

// The versions come from the project version in CMakeLists.txt, through a generated header.
#include "ProductVersion.h"

#endif
