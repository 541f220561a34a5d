/*
 * Maps "anderson" and "plain" to a SettleMethod, leaving method untouched for other text.
 */
#include "SettleMethod.h"

bool ParseSettleMethod(const std::string& text, SettleMethod& method) {
    if (text == "anderson") {
        method = SettleMethod::Accelerated;
        return true;
    }
    if (text == "plain") {
        method = SettleMethod::Plain;
        return true;
    }
    return false;
}
