// Program-wide state shared by the main window and the data module.
#ifndef APP_APP_GLOBALS_H_
#define APP_APP_GLOBALS_H_

#include <cstdint>

#include "fixed_text.h"

// The highest CODIGOESPEC found by the last code allocation.
extern std::int32_t MaiorCodigo;
// The product code from the command line; empty when there is none.
extern FixedText<15> CodigoProduto;
// That product's name as found in COMPONEN; empty when not found or without a code.
extern FixedText<70> NomeProduto;

#endif  // APP_APP_GLOBALS_H_
