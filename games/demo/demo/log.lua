-- One formatted line on the engine's log.
return function(fmt, ...)
  print(string.format(fmt, ...))
end
