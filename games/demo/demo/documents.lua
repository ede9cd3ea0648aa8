-- Writes a small document about the loaded project into the save folder with a pgf writer: the project's title
-- and size, and one element per scene.
local log = require("demo.log")
local documents = {}

function documents.load(project)
  local folder = utility.getDocumentsDirectory()
  if not folder or folder == "" then
    log("demo: no documents folder, no summary written")
    return
  end
  local path = folder .. "/project-summary.json"
  local writer = pgf.writer.newToFile(path, "json-pretty")
  if not writer then
    log("demo: cannot write %s", path)
    return
  end
  writer:startDocument()
  writer:startElement("summary")
  writer:writeAttribute("title", project.title)
  writer:writeAttribute("size", project.width .. "x" .. project.height)
  for _, name in ipairs(project.scenes) do
    writer:startElement("scene")
    writer:writeAttribute("name", name)
    writer:endElement()
  end
  writer:endElement()
  writer:endDocument()
  writer:close()
  log("demo: wrote a summary of %d scene(s) to %s", #project.scenes, path)
end

return documents
