// Transforms a test signal with the prepared FFTs and prints the largest
// entry of the packed spectrum and the size of the others:
//   fft_probe --order 11 --signal alternating   ->  entry[1024]=-2
//   fft_probe --order 11 --signal const:0.25    ->  entry[0]=0.5
// followed by "max|other|<1e-6", or "max|other|=<value>" when another entry
// is larger. Exit status 2 for bad arguments.
#include "AudioModulesFrame/framework/AM_FFT.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    int order = 11;
    std::string signal = "alternating";
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--order") == 0)
            order = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--signal") == 0)
            signal = argv[i + 1];
    }
    if (order < AM_FFT::kMinOrder || order > AM_FFT::kMaxOrder)
    {
        std::fprintf(stderr, "order %d is not supported\n", order);
        return 2;
    }
    const size_t points = size_t{1} << order;
    std::vector<float> input(points);
    for (size_t t = 0; t < points; ++t)
    {
        if (signal == "alternating")
            input[t] = (t % 2 == 0) ? 1.0f : -1.0f;
        else if (signal.rfind("const:", 0) == 0)
            input[t] = std::strtof(signal.c_str() + 6, nullptr);
        else
        {
            std::fprintf(stderr, "unknown signal %s\n", signal.c_str());
            return 2;
        }
    }
    std::vector<float> output(points, 0.0f);
    AM_FFT fft;
    fft.forwardFFT(order, input.data(), output.data());

    size_t largest = 0;
    for (size_t k = 1; k < points; ++k)
        if (std::fabs(output[k]) > std::fabs(output[largest]))
            largest = k;
    float other = 0.0f;
    for (size_t k = 0; k < points; ++k)
        if (k != largest)
            other = std::fmax(other, std::fabs(output[k]));
    std::printf("entry[%zu]=%g\n", largest, static_cast<double>(output[largest]));
    if (other < 1e-6f)
        std::printf("max|other|<1e-6\n");
    else
        std::printf("max|other|=%g\n", static_cast<double>(other));
    return 0;
}
