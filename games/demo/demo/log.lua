-- One formatted line on the engine's log, written out at once (as the engine's own lines are) so that a log read
-- while the game runs keeps up with it.
return function(fmt, ...)
  print(string.format(fmt, ...))
  io.stdout:flush()
end
