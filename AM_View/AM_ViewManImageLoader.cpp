// The view manager's side of the image loader: the list of files handed to
// the worker and the installation of its results on the interface thread.
#include "AM_View/AM_AGG_Graphic.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <string>
#include <vector>

namespace
{

// Every used bitmap of the list that is not loaded yet, frames and other
// children included, depth first.
void collectJobs(AM_Tree* first, std::vector<AM_ImageLoader::Job>& out)
{
    for (AM_Tree* node = first; node; node = node->getNext())
    {
        auto* bitmap = dynamic_cast<AM_AGG_Graphic*>(node);
        if (bitmap && bitmap->getUseCount() > 0 && !bitmap->isLoaded())
            out.push_back(
                {bitmap, bitmap->getFilePath(), bitmap->getFileName(), bitmap->screenGamma()});
        collectJobs(node->getFirstChild(), out);
    }
}

} // namespace

void AM_ViewMan::startImageLoader()
{
    stopImageLoader();
    std::vector<AM_ImageLoader::Job> jobs;
    collectJobs(firstGraphic, jobs);
    if (!imageLoader)
        imageLoader = std::make_unique<AM_ImageLoader>();
    const std::string name = "com.vexo." + std::string(productDescriptor.name) + ".image-loader";
    imageLoader->start(std::move(jobs), name, loaderTiming);
}

void AM_ViewMan::stopImageLoader()
{
    if (!imageLoader || !imageLoader->isStarted())
        return;
    const bool wasRunning = imageLoader->isRunning();
    if (wasRunning)
        AM_STD::log("killing ImageLoader thread");
    imageLoader->stop();
    if (wasRunning)
        AM_STD::log("ImageLoader thread killed");
}

void AM_ViewMan::waitForImageLoader()
{
    if (!imageLoader)
        return;
    imageLoader->join();
    installLoadedImages();
}

void AM_ViewMan::installLoadedImages()
{
    if (!imageLoader)
        return;
    for (AM_ImageLoader::Result& result : imageLoader->takeResults())
        if (result.graphic)
            result.graphic->installDecoded(result);
}

int AM_ViewMan::imageLoaderRounds() const
{
    return imageLoader ? imageLoader->rounds() : 0;
}

bool AM_ViewMan::isImageLoaderRunning() const
{
    return imageLoader && imageLoader->isRunning();
}

void AM_ViewMan::serviceImageLoader()
{
    installLoadedImages();
    if (imageLoader && imageLoader->isStarted() && !imageLoader->isRunning())
    {
        imageLoader->join();
        installLoadedImages();
        if (redrawWhenImagesLoaded)
        {
            redrawWhenImagesLoaded = 0;
            redrawAll();
        }
    }
}
