/*
 * Defines the shared globals, each starting as zero or as empty text.
 */
#include "app_globals.h"

std::int32_t MaiorCodigo = 0;
FixedText<15> CodigoProduto;
FixedText<70> NomeProduto;
