// Sale services: the item rows of a draft sale, the product lookup that
// feeds them, the price rules and the copy of a server sale into a draft.
#ifndef SALE_MODEL_VENDA_H
#define SALE_MODEL_VENDA_H

#include <cstdint>
#include <string>

// ------------------------------------------------------------ price rules



// ------------------------------------------------------- adding a product



// ---------------------------------------------- importing a server sale



#endif
