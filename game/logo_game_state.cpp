/*
 * Plays a list of pictures read from an XML file, then asks the state manager for the main menu.
 * load reads the file into scratch memory, parses it into entries and builds one item from each,
 * with a sprite where a picture can be made. update ages the item at the current index, and render
 * draws it with a fade worked out from that same age. The index only moves forward until the next
 * load sets it back to the first logo.
 */
#include "logo_game_state.h"

#include "alloc_operators.h"
#include "config_manager.h"
#include "engine_allocators.h"
#include "file_system.h"
#include "input_manager_sdl.h"
#include "log_system.h"
#include "number_text.h"
#include "png_image.h"
#include "render_system.h"
#include "report_assert.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "stack_allocator.h"
#include "string_utils.h"
#include "texture_manager.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Used in messages only; the file itself is opened under the name "logo_xml".
constexpr const char* kLogoFile = "logo.xml";

// The language package, where the configuration is known.
std::string currentLanguage()
{
    if (ZK::ConfigManager::hasInstance())
        return ZK::ConfigManager::getInstance()->getCurrentLanguage();
    return ZK::FileSystem::getInstance()->getCurrentLanguage();
}

// Whether a name taken as a file under "logo_ch/" stays inside that folder.
bool staysInLogoFolder(const std::string& name)
{
    // Compares whole path parts, split at either slash: "a/../b" is refused for its middle part,
    // while "a..b" passes. After the last part, start lies beyond the size and the loop ends.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool buttonPressed()
{
    if (!ZK::InputManager::hasInstance() || ZK::InputManager::getInstance()->getMouseDevice() == nullptr)
        return false;
    const ZK::MouseInput& mouse = ZK::InputManager::getInstance()->getMouseInput();
    return mouse.isLeftButtonPressed() || mouse.isRightButtonPressed();
}

} // namespace

std::vector<LogoEntry> readLogoEntries(const char* text, std::size_t size, const std::string& name)
{
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(text, size);
    if (!result)
        ZK_FATAL(ZK::formatString("Failed to parse XML\n%s: %s at offset %lld", name.c_str(), result.description(),
                                  static_cast<long long>(result.offset)));
    std::vector<LogoEntry> entries;
    // Without a "root" element the range is empty, which gives an empty list and no error.
    for (pugi::xml_node child : document.child("root").children()) {
        // Only elements are logos: text and comments between them are not.
        if (child.type() != pugi::node_element)
            continue;
        LogoEntry entry;
        entry.file = child.attribute("file").value();
        entry.table = child.attribute("table").value();
        const double duration = ZK::parseDouble(child.attribute("duration").value());
        // A duration that is no finite number would hold the game on this
        // logo for ever.
        entry.duration = std::isfinite(static_cast<float>(duration)) ? static_cast<float>(duration) : 0.0f;
        entry.skippable = ZK::parseUInt32(child.attribute("esc").value());
        entries.push_back(std::move(entry));
    }
    return entries;
}

LogoGameState::~LogoGameState()
{
    unload();
}

void LogoGameState::load()
{
    if (isLoaded())
        return;
    mItems.clear();
    mCurrent = 0;
    ZK::File* file = ZK::FileSystem::hasInstance() ? ZK::FileSystem::getInstance()->open("logo_xml", "default") : nullptr;
    if (file == nullptr) {
        ZK::logMessage("Failed to load logo.xml");
        // Loaded with an empty list, so the first update goes straight to requesting the main
        // menu.
        setLoaded(true);
        return;
    }
    const int size = std::max(file->getSize(), 0);
    ZK::StackAllocator* stack = ZK::EngineAllocators::getInstance()->getStackAllocator();
    unsigned mark = 0;
    char* block = stack != nullptr ? static_cast<char*>(stack->alloc(static_cast<unsigned>(size), &mark)) : nullptr;
    if (block == nullptr) {
        delete file;
        ZK_FATAL(ZK::formatString("Failed to allocate memory block for reading logo.xml\n%s: %i bytes, more than "
                                  "the loaders' scratch block has free",
                                  kLogoFile, size));
    }
    int read = 0;
    // A read may give less than was asked for, such as 600 of 1000 bytes, so it goes on until the
    // rest has come or a read gives nothing.
    while (read < size) {
        const int got = file->read(block + read, size - read);
        if (got <= 0)
            break;
        read += got;
    }
    delete file;
    // A file that gives fewer bytes than it claims is parsed as far as it
    // goes; the parser keeps its own copy, so the block goes back at once.
    const std::vector<LogoEntry> entries = readLogoEntries(block, static_cast<std::size_t>(read), kLogoFile);
    // The entries hold their own strings, so nothing points into the block any more.
    stack->restore(mark);
    mItems.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        mItems[i].duration = entries[i].duration;
        mItems[i].skippable = entries[i].skippable;
        // Comes after the two copies above, because it may overwrite the duration and the
        // skippable flag.
        makeSprite(entries[i], mItems[i]);
    }
    setLoaded(true);
}

// The first match wins: an image of a named table, an image in package "default", one in the
// language package, then a loose PNG file under "logo_ch/".
void LogoGameState::makeSprite(const LogoEntry& entry, LogoItem& item)
{
    auto* sprites = ZK::SpriteManagerS::getInstance();
    ZK::FileSystem* files = ZK::FileSystem::getInstance();
    if (!entry.table.empty()) {
        item.sprite = sprites->create(entry.table, entry.file, "default");
        return;
    }
    // A name an earlier logo registered as a loose file is no package's
    // image: taken as one, a missing or non-PNG file would be fatal.
    const std::string loosePath = "logo_ch/" + entry.file;
    const bool registeredLoose = files->getFileLocation("default", entry.file) == loosePath;
    if (!registeredLoose && files->hasFile("default", entry.file)) {
        item.sprite = sprites->createFromImage(entry.file, "default");
        return;
    }
    const std::string language = currentLanguage();
    if (files->hasFile(language, entry.file)) {
        item.sprite = sprites->createFromImage(entry.file, language);
        return;
    }
    // A name that climbs out of the logo folder would read any file on disk.
    const bool inFolder = staysInLogoFolder(entry.file);
    // Has to come before the PNG test and the load, which both look the file up by this name in
    // package "default".
    if (inFolder)
        files->setFileLocation(entry.file, loosePath, "default");
    if (!inFolder || !ZK::PngImage::isPngFile(entry.file, "default")) {
        // With no time to run, the item gives way at the first update that adds any time to it.
        item.duration = 0.0f;
        item.skippable = 1;
        return;
    }
    auto* image = ZK_NEW ZK::PngImage();
    image->load(entry.file, "default");
    // Taken before the image is enlarged, so that the source rectangle and the sprite's size cover
    // the picture alone and not the padding.
    const int width = image->getWidth();
    const int height = image->getHeight();
    image->expandToPowerOfTwo();
    ZK::Texture* texture = ZK::TextureManager::getInstance()->createTexture(image, entry.file, "default");
    // The item keeps its duration here, so its time passes with no picture drawn.
    if (texture == nullptr)
        return;
    item.sprite = sprites->createFromTexture(texture);
    item.sprite->setSrcRect(ZK::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)), 0, true);
    item.sprite->setSize(ZK::Vector2(static_cast<float>(width), static_cast<float>(height)));
}

void LogoGameState::unload()
{
    if (!isLoaded())
        return;
    for (LogoItem& item : mItems) {
        if (item.sprite != nullptr)
            ZK::SpriteManagerS::getInstance()->destroy(item.sprite);
        item.sprite = nullptr;
    }
    mItems.clear();
    setLoaded(false);
}

void LogoGameState::next()
{
    if (mCurrent < mItems.size())
        ++mCurrent;
}

void LogoGameState::update(float dt)
{
    if (!isLoaded())
        return;
    // After a skip the next logo already ages by this same step, and the index is checked again
    // below because the skipped logo may have been the last.
    if (buttonPressed() && mCurrent < mItems.size() && mItems[mCurrent].skippable != 0)
        next();
    if (mCurrent < mItems.size()) {
        LogoItem& item = mItems[mCurrent];
        item.elapsed += dt;
        // With a duration of 2 and steps of 0.5, the logo stays at 2.0 and gives way at 2.5.
        if (item.elapsed > item.duration)
            next();
    } else {
        // Called within the manager's update, the request takes effect at the start of its next
        // one; until then render finds no logo to draw.
        GameStateManager::getInstance()->setState("MainMenu");
    }
}

void LogoGameState::render()
{
    if (!isLoaded() || mCurrent >= mItems.size())
        return;
    const LogoItem& item = mItems[mCurrent];
    const ZK::Vector2 design = GameStateManager::getInstance()->getDesignSize();
    const ZK::Vector2 centre = design * 0.5f;
    if (item.sprite != nullptr) {
        const ZK::Vector2 size = item.sprite->getSize();
        // An 863-pixel-wide sprite in a 1726 x 970 area gets a scale of 2. In portrait, 970 x
        // 1726, the scale is the same, so the picture runs 378 pixels past each side.
        const float k = std::max(design.x, design.y) / size.x;
        item.sprite->setScale(k, k);
        item.sprite->setPos(centre - size * k * 0.5f);
        item.sprite->render();
    }
    // The product of a rise over the first second and a fall over the last. With a duration of 3
    // it is 0.25 at 0.25 s, 1 at 1.5 s and 0.5 at 2.5 s. Below 2 seconds the two overlap and full
    // brightness is not reached: a 1-second logo peaks at 0.25.
    const float fade = std::min(1.0f, item.elapsed) * std::min(1.0f, item.duration - item.elapsed);
    ZK::RenderSystem::getInstance()->setFade(fade);
}

void LogoGameState::onDeactivate()
{
    if (ZK::RenderSystem::hasInstance())
        ZK::RenderSystem::getInstance()->setFade(1.0f);
    // Clears the loaded flag too, so entering this state again reads the list anew and starts from
    // the first logo.
    unload();
}
