-- The demo's drawing helpers. Everything the demo draws lives in one scene (made by the scene part): its first
-- space clears the screen, the spaces made here draw over it in the order they are made. Images are found by
-- name in the bundle's images/ folder; colours come from colour nodes, since ports take no colour constants.
local log = require("demo.log")
local SG = scenegraph
local stage = { width = 320, height = 480 }

local IMAGE_FILES = { hero = "hero.png", badge = "badge.zrimage", backdrop = "backdrop.jpg" }

-- The asset manager asks projectGetImageLoadInfo for the file of an image it loads by name, and
-- project:pathForImage when it only needs the image's size.
function stage.findImagesIn(folder)
  local function pathOf(name)
    local file = IMAGE_FILES[name]
    return file and folder .. "/images/" .. file
  end
  function projectGetImageLoadInfo(name) return pathOf(name), false end
  project = project or {}
  function project:pathForImage(name) return pathOf(name) end
end

-- A space over the whole screen, one unit a pixel, (0, 0) at the bottom-left corner.
function stage.newSpace(scene)
  local space = scene:createSpace(SG.ortho2DSpace)
  space.width:setValue(stage.width, true)
  space.height:setValue(stage.height, true)
  space.far:setValue(1, true)
  return space
end

-- The output port of an image loader node for the image of that name. An image that cannot be read is said so
-- once; its sprites show their colour alone.
local unreadable = {}
function stage.image(space, name)
  local loader = space:createNode(SG.imageLoaderNode)
  loader.name:setValue(name, true)
  local width = sharedAssetManager:lookupImageDimensions(name)
  if (not width or width == 0) and not unreadable[name] then
    unreadable[name] = true
    log("demo: cannot read the image %s (%s), its sprites are drawn plain", name, IMAGE_FILES[name] or "no file")
  end
  return loader.asset
end

-- The output port of a colour node of fixed components.
function stage.colour(space, r, g, b, a)
  local node = space:createNode(SG.colorNode)
  node.r:setValue(r)
  node.g:setValue(g)
  node.b:setValue(b)
  node.a:setValue(a or 1)
  return node.output
end

-- A sprite centred on (x, y) in screen pixels counted down from the top, as touches and bodies are. `look` holds
-- width, height and an image port or a colour port (or both: the colour tints the image).
function stage.sprite(space, x, y, look)
  local sprite = space:createNode(SG.spriteNode)
  sprite.width:setValue(look.width)
  sprite.height:setValue(look.height)
  if look.image then sprite.image:setValue(look.image) end
  if look.colour then sprite.color:setValue(look.colour) end
  stage.place(sprite, x, y, 0)
  return sprite
end

-- A line of text centred on (x, y) in screen pixels, its text node laid out within `look`'s width and height at
-- `look.size` points and drawn at its own size, tinted by `look.colour` when given. Returns the text node.
function stage.label(space, x, y, look)
  local text = space:createNode(SG.stringToImageNode)
  text.font:setValue("DejaVu Sans")
  text.fontSize:setValue(look.size)
  text.wrapWidth:setValue(look.width)
  text.wrapHeight:setValue(look.height)
  local sprite = stage.sprite(space, x, y, { width = look.width, height = look.height, image = text.image,
                                             colour = look.colour })
  sprite.width:setValue(text.width)
  sprite.height:setValue(text.height)
  return text
end

-- A labelled button of the game's own drawing: `box` holds its centre (x, y), width and height in screen pixels.
function stage.button(space, box, title, r, g, b)
  stage.sprite(space, box.x, box.y, { width = box.width, height = box.height, colour = stage.colour(space, r, g, b) })
  local text = stage.label(space, box.x, box.y, { size = 16, width = box.width, height = box.height })
  text.text:setValue(title, true)
end

-- True when (x, y) is on the button `box`.
function stage.within(box, x, y)
  return math.abs(x - box.x) <= box.width / 2 and math.abs(y - box.y) <= box.height / 2
end

-- Moves a sprite to (x, y) from the top-left corner, turned clockwise by `radians` as the screen shows it.
function stage.place(sprite, x, y, radians)
  sprite.x:setValue(x, true)
  sprite.y:setValue(stage.height - y, true)
  sprite.angle:setValue(-math.deg(radians), true)
end

return stage
