/*
 * Holds the model interface's one out-of-line definition, its defaulted virtual destructor.
 */
#include "Tarvo/Menu/MenuModel.h"

MenuModel::~MenuModel() = default;
