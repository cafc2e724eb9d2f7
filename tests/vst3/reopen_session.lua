-- Reopens a saved Ardour session in Ardour's headless Lua session (ardour7-lua) and prints the
-- values of the VST 3 plug-in on the track "Under Test", as Ardour restored them:
--   RH_SESSION=DIR RH_VST3_DIR=FOLDER ardour7-lua reopen_session.lua
-- (with the HOME of the Ardour that saved it, whose plug-in cache knows the bundle).
-- Prints "reopen.plugin: NAME", then "reopen.param[i]: name=\"...\" value=V" per control.
local be = AudioEngine:set_backend ("None (Dummy)", "", "")
if not be or be:isnil () then print ("reopen: no Dummy backend") os.exit (2) end
ARDOUR.config ():set_plugin_path_vst3 (os.getenv ("RH_VST3_DIR") or "")
if not load_session (os.getenv ("RH_SESSION"), "realhost") then print ("reopen: cannot open the session") os.exit (2) end
local route = Session:route_by_name ("Under Test")
if route:isnil () then print ("reopen: no track Under Test") close_session () os.exit (2) end
local k = 0
local proc
repeat
	proc = route:nth_plugin (k)
	k = k + 1
until proc:isnil () or proc:to_insert ():type () == ARDOUR.PluginType.VST3
if proc:isnil () then print ("reopen: the plug-in is missing") close_session () os.exit (2) end
local plug = proc:to_insert ():plugin (0)
print ("reopen.plugin: " .. plug:name () .. " (last preset \"" .. (plug:last_preset ().label or "") .. "\")")
for i = 0, plug:parameter_count () - 1 do
	print (string.format ("reopen.param[%d]: name=%q value=%.6f", i, plug:parameter_label (i),
		ARDOUR.LuaAPI.get_processor_param (proc, i, true)))
end
close_session ()
