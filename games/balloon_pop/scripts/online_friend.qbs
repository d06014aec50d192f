# Balloon pop online, the friend's side (player 2): joins with the code online_master.qbs saved
# to party_code.txt, sees the draw and accepts the rematch.

expect-active NicknamePanel
type NickNameText Bob
click SaveNameButton

click OnlineButton
expect-active MultiplayerManiMenu 20
click JoinPartyButton
type-file JoiPartcCodeField party_code.txt 60
click JoinButton
expect-active GenerateCodePanel 20
expect-text PartyNametext ^[A-Z0-9]{6}$ 0

expect-active CountDownTimerObject 60
expect-text Player_1NameLabel ^Ann$ 0
expect-text Player_2NameLabel ^Bob$ 0
expect-text time_txt ^29$ 10
expect-text time_txt ^0$ 40

expect-active level_Draw_dialogue 10
expect-active ReplayRequestRecieved 60
expect-hidden Game_play_screen 0
click AcceptButton

expect-active CountDownTimerObject 10
expect-active Game_play_screen 0
expect-text user_score_txt ^0$ 0
expect-text time_txt ^29$ 10
quit
