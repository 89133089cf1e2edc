// The names a folder lookup needs of a product: maker, product and plug-in
// name, and the maker's support page. The product's instance description
// fills this in once it exists; until then quintarProductNames() gives this
// product's values.
#pragma once

#include <string>

struct AM_ProductNames
{
    std::string makerName;   // "vexo"; names the per-user files
    std::string productName; // names the data folder and its setting
    std::string pluginName;  // names per-plug-in sub-folders
    std::string supportPage; // named in the data-folder repair message
};

// The names of this product.
inline AM_ProductNames quintarProductNames()
{
    return {"vexo", "QuintarXR", "QuintarXR", "https://vexo.example/support"};
}
