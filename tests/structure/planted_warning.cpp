// A planted fault for the warnings check: an unused variable, which a build
// that treats warnings as errors must refuse.
int plantedWarning()
{
    int unused = 1;
    return 0;
}
